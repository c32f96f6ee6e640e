#pragma once

#include <utility>

class QWidget;

// Creates a widget on `parent` under the object name that tests and style rules find it by;
// `args` are the widget's own constructor arguments before the parent.
template <typename Widget, typename... Args>
Widget* MakeNamed(const char* name, QWidget* parent, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    return widget;
}
