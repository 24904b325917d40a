// A text laid out once, for measuring and drawing alike: a paragraph per line
// feed, lines broken between words and inside a word too long for a line,
// tabs expanded every eight average characters. What is measured is exactly
// what is drawn.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;

class CWrappedText
{
public:
    // width <= 0: no line is broken.
    CWrappedText(const QString &text, const QFont &font, qreal width);
    ~CWrappedText();
    CWrappedText(const CWrappedText &) = delete;
    CWrappedText &operator=(const CWrappedText &) = delete;

    qreal Width() const { return m_width; } // of the widest line
    qreal Height() const { return m_height; }
    int LineCount() const;
    void Draw(QPainter &painter, const QPointF &topLeft) const;

private:
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
    qreal m_width = 0;
    qreal m_height = 0;
};
