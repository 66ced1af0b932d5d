#pragma once
// Links to the project's web pages and mail address. The addresses and the
// credits are never built in: they come from the service configuration file
// beside the settings file.
#include <QLabel>
#include <QString>
#include <functional>

namespace quillon {

// Receives a line for the analysis log.
using TLinkLog = std::function<void(const QString&)>;

// Hands a web or mail link to the system's browser or mail program. Only
// http, https and mailto links are opened; anything else (a file, a program,
// a link without a scheme) is refused and the refusal logged. An empty link
// (or "mailto:" alone: no address configured) is skipped without a word.
// False when not opened; whether the system then opens it is not checked.
bool OpenLink(const QString& link, const TLinkLog& log = {});

// The configured addresses and texts of the welcome and about windows.
struct TLinkConfig {
  QString ProjectPageUrl;
  QString ArticleUrl;
  QString ContactMailAddress;
  QString Citation;
  QString Authors;
  QString Institution;
  QString Acknowledgment;
};
// Reads them from the configuration file in folder (environment overrides
// apply); a missing file leaves every value empty.
TLinkConfig LoadLinkConfig(const QString& folder);

// A label that shows its text underlined under a hand cursor and reports clicks.
class TLinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLinkLabel(const QString& text = {}, QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace quillon
