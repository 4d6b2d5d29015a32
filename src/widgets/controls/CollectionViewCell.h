// The widgets a collection view shows: CollectionReusableView for section
// headers and footers, CollectionViewCell for items. The collection view makes
// them on demand from the factory registered for their reuse identifier, hides
// them when they leave the visible rectangle and hands them out again.
#pragma once

#include <QString>
#include <QWidget>

class CollectionReusableView : public QWidget {
public:
    explicit CollectionReusableView(QWidget* parent = nullptr) : QWidget(parent) {}

    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the view is handed out again, before its owner configures it.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    QString reuseIdentifier_;
    QString poolKey_;
};

class CollectionViewCell : public CollectionReusableView {
public:
    explicit CollectionViewCell(QWidget* parent = nullptr) : CollectionReusableView(parent) {}

    bool isSelected() const { return selected_; }
    // Subclasses that draw their selection override this and call it.
    virtual void setSelected(bool selected)
    {
        selected_ = selected;
        update();
    }

private:
    bool selected_ = false;
};
