#pragma once
// What the two network windows share: a separate top-level window centred on
// the main window, the configuration file read at each request, requests off
// the user interface thread with a time limit and a visible waiting state,
// and what becomes of a pending request when the window closes.
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>

#include "NetRequest.h"
#include "ServiceConfig.h"
#include "Transfer.h"

namespace quillon {

// A message box with one "OK" button that does not block the caller and is
// deleted when closed; its text is shown as plain text.
void ShowNetMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text);

class TNetWindow : public QWidget {
 public:
  void SetConfigPath(const QString& path) { ConfigPath = path; }
  void SetTimeLimitMs(long ms) { TimeLimitMs = ms; }
  // A request has started and its outcome has not been handled yet.
  bool Waiting() const { return Pending; }

 protected:
  // What closing the window does to a pending request.
  enum class TOnClose {
    Abandon,  // nobody waits for the answer any more
    Finish    // the request goes on and its outcome is still reported
  };
  // over: the window to centre on, which owns this one; waitText: what the
  // waiting state says.
  TNetWindow(QWidget* over, const QString& waitText, TOnClose onClose);

  net::TServiceConfig Config() const;
  // Where a message box goes once this window may be hidden.
  QWidget* BoxParent() { return Over ? Over : this; }
  QWidget* WaitIndicator;

  // work runs on its own thread with the configuration and the time limit;
  // done runs back here afterwards, unless the window was closed meanwhile
  // and closing abandons requests.
  template <typename TResult>
  void StartRequest(std::function<TResult(const net::TServiceConfig&, const net::TTransferOptions&)> work,
                    std::function<void(const TResult&)> done) {
    SetWaiting(true);
    Request.Start<TResult>(
        this,
        [config = Config(), limit = TimeLimitMs, work = std::move(work)](const std::atomic<bool>& abandon) {
          net::TTransferOptions options;
          options.TimeoutMs = limit;
          options.Abandon = &abandon;
          return work(config, options);
        },
        [this, done = std::move(done)](const TResult& result) {
          SetWaiting(false);
          done(result);
        });
  }

  virtual void SetWaiting(bool waiting) {
    Pending = waiting;
    WaitIndicator->setVisible(waiting);
  }
  // Called each time the window is shown by the program.
  virtual void Shown() {}
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* Over;
  TOnClose OnClose;
  bool Pending = false;
  QString ConfigPath;
  long TimeLimitMs = 15000;
  TNetRequest Request;
};

}  // namespace quillon
