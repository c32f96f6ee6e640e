#pragma once

#include <functional>

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QKeyEvent;
class QLineEdit;

// Editor and painting for the manual-control table. The page alone decides when an edit is
// taken over or dropped, so the delegate never writes to the model itself: it reports the
// editor's keys to the page, mirrors the editor's text into the cell and keeps the editor open
// when the focus moves elsewhere.
class ColorGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;
    using CellPainter =
        std::function<void(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)>;

    explicit ColorGridDelegate(QObject* parent = nullptr);

    // Sees every key pressed in the editor first; returns true when it used the key.
    void SetEditorKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
    // Paints over a cell after its default drawing.
    void SetCellPainter(CellPainter painter) { cellPainter_ = std::move(painter); }

    // The open in-place editor, or nullptr.
    QLineEdit* Editor() const;
    void CloseEditor();

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    KeyHandler keyHandler_;
    CellPainter cellPainter_;
    mutable QPointer<QLineEdit> editor_;
};
