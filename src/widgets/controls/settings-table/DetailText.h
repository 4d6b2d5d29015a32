// The second line or value of a settings-table row, and the cell style and
// reuse-identifier suffix it asks for; `Subtitle` is the same shape under
// the names of the texts' positions.
#pragma once

#include "widgets/controls/settings-table/TableViewCell.h"

#include <QString>

class DetailText {
public:
    enum class Kind { subtitle, value1, value2, none };

    static DetailText subtitle(const QString& text) { return DetailText(Kind::subtitle, text); }
    static DetailText value1(const QString& text) { return DetailText(Kind::value1, text); }
    static DetailText value2(const QString& text) { return DetailText(Kind::value2, text); }
    static DetailText none() { return DetailText(Kind::none, {}); }

    Kind kind() const { return kind_; }
    // Empty for `none`.
    const QString& text() const { return text_; }

    TableViewCell::CellStyle cellStyle() const;
    // ".subtitle", ".value1", ".value2" or ".default".
    QString reuseIdentifierSuffix() const;

    // Same case and, but for `none`, equal texts.
    friend bool operator==(const DetailText& a, const DetailText& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ == Kind::none || a.text_ == b.text_);
    }

private:
    DetailText(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    QString text_;
};

class Subtitle {
public:
    enum class Kind { belowTitle, rightAligned, leftAligned, none };

    static Subtitle belowTitle(const QString& text) { return Subtitle(Kind::belowTitle, text); }
    static Subtitle rightAligned(const QString& text) { return Subtitle(Kind::rightAligned, text); }
    static Subtitle leftAligned(const QString& text) { return Subtitle(Kind::leftAligned, text); }
    static Subtitle none() { return Subtitle(Kind::none, {}); }

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }

    friend bool operator==(const Subtitle& a, const Subtitle& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ == Kind::none || a.text_ == b.text_);
    }

private:
    Subtitle(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    QString text_;
};
