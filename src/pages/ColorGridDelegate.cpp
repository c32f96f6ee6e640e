#include "pages/ColorGridDelegate.h"

#include <QKeyEvent>
#include <QLineEdit>

ColorGridDelegate::ColorGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QLineEdit* ColorGridDelegate::Editor() const {
    return editor_.data();
}

void ColorGridDelegate::CloseEditor() {
    if (editor_ == nullptr) return;
    QLineEdit* editor = editor_.data();
    editor_ = nullptr;
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget* ColorGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // While the editor is open the cell holds what is typed; the page reads the cell when it
    // takes the edit over.
    const QPersistentModelIndex cell(index);
    connect(editor, &QLineEdit::textChanged, editor, [cell](const QString& text) {
        if (cell.isValid()) {
            const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text, Qt::EditRole);
        }
    });
    editor_ = editor;
    return editor;
}

void ColorGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* lineEdit = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The cell echoes the editor's own text back; resetting it would move the cursor.
    if (lineEdit->text() != text) lineEdit->setText(text);
}

void ColorGridDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void ColorGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (editor == editor_.data()) editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void ColorGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (cellPainter_) cellPainter_(painter, option, index);
}

bool ColorGridDelegate::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress && keyHandler_) {
        return keyHandler_(static_cast<QKeyEvent*>(event));
    }
    // Everything else, focus loss included, is the editor's own business.
    return false;
}
