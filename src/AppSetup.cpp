#include "AppSetup.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

#include <cstdio>
#include <unistd.h>

// The resources live in the static window library; register them with the program.
static void registerResources()
{
    Q_INIT_RESOURCE(tarvique);
}

namespace tarvique {

namespace {

// Keeps the embedded web engine to the pages it is asked for: no background
// connections of its own (safe browsing, component updates, domain reliability, sync).
// Its own pages (a failed load) speak Chinese like the rest of the interface. The two
// small ad panes share one renderer process, saving a process and its memory.
constexpr char kQuietEngineFlags[] =
    " --disable-background-networking --disable-component-update --disable-domain-reliability"
    " --disable-sync --disable-gpu --lang=zh-CN --renderer-process-limit=1"
    " --disable-site-isolation-trials";

void appendEngineFlags()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-background-networking"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + kQuietEngineFlags);
}

void disableSandboxForRoot()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("tarvique: running as root, so the web panes run without their sandbox.\n", stderr);
}

} // namespace

void prepareProcess()
{
    appendEngineFlags();
    disableSandboxForRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

int installQtTranslations(const QString &folder)
{
    int installed = 0;
    for (const QString &catalogue : {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtwebengine_zh_CN")}) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(catalogue, folder) && QCoreApplication::installTranslator(translator))
            ++installed;
        else
            delete translator;
    }
    return installed;
}

void prepareApplication(QApplication &app)
{
    registerResources();
    // The name alone, no display name: Qt would append a display name to every window title.
    // The program's own message boxes take it as their title.
    QCoreApplication::setApplicationName(QStringLiteral("Tarvique"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIQUE_VERSION));
    // Wayland compositors find the window's icon and name through its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARVIQUE_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvique.png")));
    installQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // The web engine describes its set-up on every start; QT_LOGGING_RULES can bring it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // 宋体 (SimSun) does not exist here; without a Simplified-Chinese substitute Qt would
    // draw Chinese with Japanese glyph shapes under non-Chinese locales.
    for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        QFont::insertSubstitution(name, QStringLiteral("Noto Serif CJK SC"));
    // Nor does Arial: the boxes' Latin text takes its metric twin, not the Chinese fallback.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont windowFont(QStringLiteral("宋体"));
    windowFont.setPixelSize(12);
    QApplication::setFont(windowFont);
    QFile skin(QStringLiteral(":/tarvique.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
}

} // namespace tarvique
