/*
 * Picks a sans serif pixel size whose captions fit their layout widths, and makes plain-text
 * labels and push buttons that are never the default. fittingfont tries 11, then 10 pixels;
 * makelabel and makebutton only set up the widgets they create.
 */
#include "platform/widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace platform {

QFont fittingfont(std::span<const TCaptionRoom> rooms) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  const QStyle* style = QApplication::style();
  // A check box's or radio button's caption shares its room with the indicator.
  const int indicator = std::max(style->pixelMetric(QStyle::PM_IndicatorWidth),
                                 style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth));
  const int checkextra = indicator + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 4;
  const int buttonextra = 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
  for (int px = 11; px > 9; --px) {
    font.setPixelSize(px);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics fm(font), fb(bold);
    // A size passes only if its line height is at most 14 pixels, whatever the captions.
    bool fits = fm.height() <= 14;
    for (const TCaptionRoom& room : rooms) {
      const QFontMetrics& metrics = room.kind == TCaptionRoom::bold ? fb : fm;
      const int extra = room.kind == TCaptionRoom::check    ? checkextra
                        : room.kind == TCaptionRoom::button ? buttonextra
                                                            : 0;
      // With a 13-pixel indicator and 6-pixel spacing, an 80-pixel check caption needs 80 + 13 + 6
      // + 4 = 103 pixels of room.
      fits = fits && metrics.horizontalAdvance(room.caption) + extra <= room.width;
    }
    if (fits) return font;
  }
  // 9 pixels is returned without measuring, even if captions still overflow.
  font.setPixelSize(9);
  return font;
}

QLabel* makelabel(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  if (buddy) label->setBuddy(buddy);
  return label;
}

QPushButton* makebutton(QWidget* parent, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  // Without this, focusing the button would make it the default.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

} // namespace platform
