#include "FrameLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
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

void TLogFrame::AppendLine(const QString& line) { MemoLog->appendPlainText(line); }

QStringList TLogFrame::Lines() const {
  if (MemoLog->document()->isEmpty()) return {};
  return MemoLog->toPlainText().split('\n');
}

bool TLogFrame::SaveTo(const QString& fileName) const {
  QByteArray bytes;
  for (const QString& line : Lines()) bytes += line.toUtf8() + "\r\n";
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
