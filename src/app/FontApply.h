#pragma once

#include <QFont>

#include "settings/Settings.h"

class QWidget;

// The font a FontConf describes. The name is asked for as stored; the style hint tells Qt what
// to substitute when no installed font has that name (a monospace one for the log).
QFont FontFromConf(const FontConf& conf, const QFont& base = QFont(),
                   QFont::StyleHint hint = QFont::AnyStyle);

// `family` `pixelSize` pixels high when it is installed. Otherwise the desktop's font, scaled by
// pixelSize / 11: the program's sizes were chosen against the 11-pixel Tahoma of the Windows
// desktop, and another family at those pixel sizes would not match the rest of the desktop.
QFont InstalledOrDesktopFont(const QString& family, int pixelSize);

// Gives `control` the font's name, then its size, then its style.
void ApplyFontTo(const FontConf& conf, QWidget* control, QFont::StyleHint hint = QFont::AnyStyle);

// Copies name, size and style of a font the user picked back into `conf`. A font measured in
// pixels rather than points leaves the size as it was.
void StoreFontIn(const QFont& font, FontConf& conf);
