// The notice of the stock-photo picker when it has nothing to
// show: no results, no internet connection, or a server error, each with a
// title and a description from the strings table.
#pragma once

#include <QWidget>

#include <optional>

class QLabel;

enum class EmptyViewState { noResults, noInternetConnection, serverError };

QString emptyViewTitleKey(EmptyViewState state);
QString emptyViewDescriptionKey(EmptyViewState state);

class EmptyView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyView(QWidget* parent = nullptr);

    std::optional<EmptyViewState> state;
    // Shows the state's texts; without a state both labels are empty.
    void update();

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* descriptionLabel() const { return descriptionLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* containerView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
};
