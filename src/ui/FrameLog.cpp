/*
 * Keeps the reported lines in a read-only text view and hands them out again as a list, a file or
 * clipboard text. The view's document is the only store: AppendLine adds to it, and both SaveTo
 * and "Copy" read it back through Lines. "Save" merely emits a signal, since SaveTo needs a file
 * name from outside.
 */
#include "FrameLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quillon {

TLogFrame::TLogFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("LogFrame");
  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName("MemoLog");
  MemoLog->setReadOnly(true);
  MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoLog->setFont(QFont("Monospace"));

  auto* save = new QPushButton("Save", this);
  save->setObjectName("Button3");
  auto* copy = new QPushButton("Copy", this);
  copy->setObjectName("ButtonCopy");
  auto* clear = new QPushButton("Clear", this);
  clear->setObjectName("Button1");
  connect(save, &QPushButton::clicked, this, &TLogFrame::Button3Click);
  connect(copy, &QPushButton::clicked, this, &TLogFrame::ButtonCopyClick);
  connect(clear, &QPushButton::clicked, this, &TLogFrame::Button1Click);

  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(save);
  bar->addWidget(copy);
  bar->addWidget(clear);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MemoLog);
  layout->addLayout(bar);
}

void TLogFrame::AppendLine(const QString& line) {
  // The page follows the newest line unless it is in view and the reader has
  // scrolled back to older ones.
  const QScrollBar* bar = MemoLog->verticalScrollBar();
  // Read before the line is added, because appending can raise the maximum: at 40 of 40 the view
  // follows, at 35 of 40 it stays put.
  const bool follow = !MemoLog->isVisible() || bar->value() >= bar->maximum();
  MemoLog->appendPlainText(line);
  if (follow) ShowNewestLine();
}

void TLogFrame::ShowNewestLine() {
  QTextCursor cursor = MemoLog->textCursor();
  cursor.movePosition(QTextCursor::End);
  // A cursor left at the end of a long line would make the view scroll sideways to it.
  cursor.movePosition(QTextCursor::StartOfBlock);
  MemoLog->setTextCursor(cursor);
  MemoLog->verticalScrollBar()->setValue(MemoLog->verticalScrollBar()->maximum());
  MemoLog->horizontalScrollBar()->setValue(0);
}

void TLogFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowNewestLine();
}

QStringList TLogFrame::Lines() const {
  // Splitting an empty text would give one empty line instead of none.
  if (MemoLog->document()->isEmpty()) return {};
  return MemoLog->toPlainText().split('\n');
}

bool TLogFrame::SaveTo(const QString& fileName) const {
  QByteArray bytes;
  for (const QString& line : Lines()) bytes += line.toUtf8() + "\r\n";
  // QSaveFile puts the target in place only on commit, so a failed write leaves an existing file
  // as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void TLogFrame::Button1Click() { MemoLog->clear(); }

void TLogFrame::ButtonCopyClick() { QGuiApplication::clipboard()->setText(Lines().join('\n')); }

void TLogFrame::Button3Click() { emit SaveRequested(); }

}  // namespace quillon
