#include "shell/FormWS2812.h"

FormWS2812::FormWS2812(QWidget* parent) : QWidget(parent) {}
