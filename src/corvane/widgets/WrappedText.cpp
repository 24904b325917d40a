/*
 * Lays out text once with QTextLayout, one layout per line feed, stacking each line under the
 * previous one through m_height, so Width and Height describe exactly what Draw paints.
 */
#include "corvane/widgets/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <limits>

CWrappedText::CWrappedText(const QString &text, const QFont &font, qreal width)
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(8 * QFontMetricsF(font).averageCharWidth());
    // Without a width each line gets a very wide measure, so together with NoWrap each paragraph
    // stays one line.
    const qreal lineWidth = width > 0 ? width : std::numeric_limits<qreal>::max() / 4;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        // Drops the CR of a CRLF pair.
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        auto layout = std::make_unique<QTextLayout>(piece.toString(), font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(lineWidth);
            // Positions already include the height of earlier paragraphs, which is why Draw paints
            // every layout at the same topLeft.
            line.setPosition(QPointF(0, m_height));
            m_height += line.height();
            m_width = std::max(m_width, line.naturalTextWidth());
        }
        layout->endLayout();
        m_paragraphs.push_back(std::move(layout));
    }
}

CWrappedText::~CWrappedText() = default;

int CWrappedText::LineCount() const
{
    int lines = 0;
    for (const auto &paragraph : m_paragraphs)
        lines += paragraph->lineCount();
    return lines;
}

void CWrappedText::Draw(QPainter &painter, const QPointF &topLeft) const
{
    for (const auto &paragraph : m_paragraphs)
        paragraph->draw(&painter, topLeft);
}
