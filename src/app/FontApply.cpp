/*
 * Turns stored font records into QFonts and writes a font the user picked back into a record, and
 * chooses between a named installed font and a proportionally scaled desktop font. FontFromConf
 * and StoreFontIn are the two directions of one round trip, and ApplyFontTo is FontFromConf
 * applied to a widget's current font.
 */
#include "app/FontApply.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace {

// The pixel size the program's fixed font sizes were chosen against.
constexpr double kDesignPixelSize = 11.0;

}  // namespace

QFont InstalledOrDesktopFont(const QString& family, int pixelSize) {
    if (QFontDatabase::hasFamily(family)) {
        QFont font(family);
        font.setPixelSize(pixelSize);
        return font;
    }
    QFont font = QApplication::font();
    // A desktop font given in points is scaled in points, for example 9 pt with pixelSize 13
    // becomes 9 × 13 / 11 ≈ 10.6 pt; otherwise its pixel size is scaled and rounded, so 11 px with
    // pixelSize 13 gives 13 px.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * pixelSize / kDesignPixelSize);
    } else {
        font.setPixelSize(qRound(font.pixelSize() * pixelSize / kDesignPixelSize));
    }
    return font;
}

QFont FontFromConf(const FontConf& conf, const QFont& base, QFont::StyleHint hint) {
    // Starting from `base` keeps every attribute the record does not describe, such as stretch or
    // spacing.
    QFont font = base;
    font.setFamilies({QString::fromStdString(conf.name)});
    font.setStyleHint(hint);
    // QFont rejects sizes below one point with a warning; the record's own range starts at 4.
    if (conf.size > 0) font.setPointSize(conf.size);
    font.setBold((conf.style & FontConf::kBold) != 0);
    font.setItalic((conf.style & FontConf::kItalic) != 0);
    font.setUnderline((conf.style & FontConf::kUnderline) != 0);
    return font;
}

void ApplyFontTo(const FontConf& conf, QWidget* control, QFont::StyleHint hint) {
    if (control == nullptr) return;
    control->setFont(FontFromConf(conf, control->font(), hint));
}

void StoreFontIn(const QFont& font, FontConf& conf) {
    conf.name = font.family().toStdString();
    if (font.pointSize() > 0) conf.size = font.pointSize();
    // The style is cleared first, so a flag the picked font lacks is removed from the record
    // rather than kept.
    conf.style = 0;
    if (font.bold()) conf.style |= FontConf::kBold;
    if (font.italic()) conf.style |= FontConf::kItalic;
    if (font.underline()) conf.style |= FontConf::kUnderline;
}
