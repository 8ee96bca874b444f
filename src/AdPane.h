#pragma once

#include <QWebEnginePage>

#include <functional>

class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace tarvique {

// The page shown in an advertisement pane. An ad never questions the user: its permission
// requests are refused, and script dialogs and file choosers never open. Its console
// messages are its own business and stay off the program's output. It only ever goes to
// web pages (http, https, and the blank page): every other scheme, mailto: or an app's own,
// is refused inside the engine, so nothing reaches the system's URL handlers.
class AdPage : public QWebEnginePage
{
    Q_OBJECT

public:
    AdPage(QWebEngineProfile *profile, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;

private:
    void refuse(const QUrl &securityOrigin, Feature feature);
};

// The panes' profile: off the record, so cookies, cache and site data stay in memory and
// die with it. Create it after the panes on the same owner, so it outlives their pages.
QWebEngineProfile *createAdProfile(QObject *owner);

// Gives the pane a page of that profile.
void setUpAdPane(QWebEngineView *pane, QWebEngineProfile *profile);

// A pane's answer to a page asking for a new window: the user's browser goes to the pane's
// click-through address when the user asked for the window (a click), never for a script
// on its own. The new window itself never opens and the pane keeps its page.
void divertNewWindow(const QWebEngineNewWindowRequest &request, const QUrl &clickThrough);

// The panes draw through OpenGL (Qt Quick). A window already on screen with a plain raster
// surface is made anew on the screen when they arrive after its first paint; this gives it
// their surface from the start, so that it is mapped once. Call it before the window is
// first shown.
void prepareSurfaceForAdPanes(QWidget *window);

// Calls `then` once, as soon as the window has come on screen and been drawn the first
// time; never if the window never shows.
void whenFirstOnScreen(QWidget *window, std::function<void()> then);

} // namespace tarvique
