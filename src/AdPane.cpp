#include "AdPane.h"

#include <QDesktopServices>
#include <QEvent>
#include <QQuickWidget>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

namespace tarvique {

AdPage::AdPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &AdPage::refuse);
}

void AdPage::refuse(const QUrl &securityOrigin, Feature feature)
{
    setFeaturePermission(securityOrigin, feature, PermissionDeniedByUser);
}

bool AdPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    const QString scheme = url.scheme();
    return scheme == u"http" || scheme == u"https" || url == QUrl(QStringLiteral("about:blank"));
}

QStringList AdPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    return {};
}

void AdPage::javaScriptAlert(const QUrl &, const QString &)
{
}

bool AdPage::javaScriptConfirm(const QUrl &, const QString &)
{
    return false;
}

bool AdPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}

void AdPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
}

// What the engine already does without being told, and the panes rely on: a download nobody
// accepts is cancelled before anything is written; a certificate error is rejected and the
// engine shows its own error page, as for any failed load; a crashed renderer takes only the
// pages it drew with it, and nothing reloads them, so a page that crashes it cannot do so in
// a loop.
QWebEngineProfile *createAdProfile(QObject *owner)
{
    auto *profile = new QWebEngineProfile(owner);
    // Nothing shows a page icon, so fetching one would only be an extra request.
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // Links to schemes the engine does not know never leave it for the system's opener.
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    return profile;
}

void setUpAdPane(QWebEngineView *pane, QWebEngineProfile *profile)
{
    pane->setPage(new AdPage(profile, pane));
}

void divertNewWindow(const QWebEngineNewWindowRequest &request, const QUrl &clickThrough)
{
    if (request.isUserInitiated())
        QDesktopServices::openUrl(clickThrough);
}

namespace {

// Waits for the window's first paint, which comes once it is exposed on screen; what was
// painted is flushed to the screen after the paint events, so `then` waits one turn of the
// event loop.
class FirstPaintWatcher : public QObject
{
public:
    FirstPaintWatcher(QWidget *window, std::function<void()> then)
        : QObject(window),
          m_window(window),
          m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, m_window, m_then);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_then;
};

} // namespace

// A hidden widget of the kind the panes draw with is enough: the window's surface is chosen
// for all its children when it is made, shown or not, and on a platform without OpenGL
// (offscreen) it falls back as the panes do.
void prepareSurfaceForAdPanes(QWidget *window)
{
    auto *surface = new QQuickWidget(window);
    surface->setObjectName(QStringLiteral("adPaneSurface"));
    surface->hide();
}

void whenFirstOnScreen(QWidget *window, std::function<void()> then)
{
    new FirstPaintWatcher(window, std::move(then));
}

} // namespace tarvique
