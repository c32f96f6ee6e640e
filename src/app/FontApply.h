#pragma once

#include <QFont>

#include "settings/Settings.h"

class QWidget;

// The font a FontConf describes. The name is asked for as stored; the style hint tells Qt what
// to substitute when no installed font has that name (a monospace one for the log).
QFont FontFromConf(const FontConf& conf, const QFont& base = QFont(),
                   QFont::StyleHint hint = QFont::AnyStyle);

// Gives `control` the font's name, then its size, then its style.
void ApplyFontTo(const FontConf& conf, QWidget* control, QFont::StyleHint hint = QFont::AnyStyle);

// Copies name, size and style of a font the user picked back into `conf`. A font measured in
// pixels rather than points leaves the size as it was.
void StoreFontIn(const QFont& font, FontConf& conf);
