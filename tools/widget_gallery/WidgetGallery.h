// A window showing the control widgets side by side, each in a captioned tile,
// for a reviewer's screenshot. The animated ones run on the dispatch clock and
// read a fixed absolute time, so a screenshot is the same on every run.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class WidgetGallery : public QWidget {
public:
    struct Piece {
        QString name;
        QPointer<QWidget> widget;
    };

    explicit WidgetGallery(QWidget* parent = nullptr);
    ~WidgetGallery() override;

    // The shown widgets by name, in tile order.
    const QList<Piece>& pieces() const { return pieces_; }
    // Where a piece lies in the window's coordinates.
    QRect pieceRect(const Piece& piece) const;

    static constexpr int windowWidth = 1240;
    static constexpr int windowHeight = 970;

private:
    QWidget* tile(const QString& caption, const QRect& frame);
    void add(const QString& name, QWidget* widget);

    QList<Piece> pieces_;
    struct Sources;
    Sources* sources_;
};
