#include "app/PageList.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

namespace {

// Room beside the longest caption, so that it does not touch the list's frame.
constexpr int kCaptionPadding = 16;

}  // namespace

PageList::PageList(QWidget* parent) : QWidget(parent) {
    list = new QListWidget(this);
    list->setObjectName("pageList");
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSpacing(2);  // captions that do not touch each other, as preferences lists show them
    stack = new QStackedWidget(this);
    stack->setObjectName("pages");
    connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    layout->addWidget(stack, 1);
}

QWidget* PageList::addPage(const char* name, const QString& caption) {
    auto* page = new QWidget(stack);
    page->setObjectName(name);
    stack->addWidget(page);
    list->addItem(caption);
    // Every caption whole, and no wider.
    list->setFixedWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + kCaptionPadding);
    if (list->currentRow() < 0) list->setCurrentRow(0);
    return page;
}

int PageList::count() const {
    return stack->count();
}

QWidget* PageList::page(int index) const {
    return stack->widget(index);
}

QString PageList::caption(int index) const {
    const QListWidgetItem* item = list->item(index);
    return item != nullptr ? item->text() : QString();
}

QWidget* PageList::currentPage() const {
    return stack->currentWidget();
}

void PageList::setCurrentPage(int index) {
    list->setCurrentRow(index);
}
