/*
 * Opens links through the desktop after checking their scheme, loads the configured addresses and
 * credits, and provides a label that acts as a link. OpenLink decides alone what may be opened, so
 * text from a configuration file or a reply has to pass through it. TLinkLabel only reports a
 * click; whoever connects to Clicked chooses what happens then.
 */
#include "Links.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "ServiceConfig.h"

namespace quillon {

// Tests in order: an empty link returns quietly, a refused one is logged, and only a link that
// passes is handed to the desktop. Surrounding blanks are ignored throughout, but the log line
// quotes the link as it was given.
bool OpenLink(const QString& link, const TLinkLog& log) {
  // No address configured: nothing to open and nothing worth a log line.
  if (link.trimmed().isEmpty() || link.trimmed().compare("mailto:", Qt::CaseInsensitive) == 0) return false;
  // StrictMode makes a malformed address invalid, where the tolerant mode would repair it into an
  // address nobody wrote.
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool web = (scheme == "http" || scheme == "https") && !url.host().isEmpty();
  // The recipient of a mailto link is its path: "mailto:?subject=x" has none and is refused.
  const bool mail = scheme == "mailto" && !url.path().isEmpty();
  if (!url.isValid() || (!web && !mail)) {
    // The log may be left out by the caller, and calling an empty std::function would throw.
    if (log) log("Link not opened (only http, https and mailto links are allowed): " + link);
    return false;
  }
  // The result is dropped, so the true below means that the link was handed over, not that a
  // program showed it.
  QDesktopServices::openUrl(url);
  return true;
}

TLinkConfig LoadLinkConfig(const QString& folder) {
  const net::TServiceConfig config = net::LoadServiceConfig(net::ServiceConfigPath(folder.toStdString()));
  // Captures config by reference, which is fine only because the lambda is used within this
  // function and never stored.
  auto get = [&](const char* key) { return QString::fromStdString(config.Get(key)); };
  TLinkConfig links;
  links.ProjectPageUrl = get("ProjectPageUrl");
  links.ArticleUrl = get("ArticleUrl");
  links.ContactMailAddress = get("ContactMailAddress");
  links.Citation = get("Citation");
  links.Authors = get("Authors");
  links.Institution = get("Institution");
  links.Acknowledgment = get("Acknowledgment");
  return links;
}

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // font() gives the label's current font, so a copy is changed and set back; size and family stay
  // as they were.
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
  // Stops QLabel from guessing the format: a text that contains tags is shown as typed and not
  // rendered.
  setTextFormat(Qt::PlainText);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The click counts at release and only inside the label, so a user can still change their mind
  // by dragging the pointer off before letting go. The position is relative to the label, as is
  // rect().
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
  // The base class runs after Clicked was emitted, so a directly connected slot must not delete
  // the label.
  QLabel::mouseReleaseEvent(event);
}

}  // namespace quillon
