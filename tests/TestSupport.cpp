#include "TestSupport.h"

#include "AppSetup.h"
#include "Files.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

void prepareProcess()
{
    // The user's own settings and kept windows never reach a test, and a test's never stay
    // behind.
    static QTemporaryDir config;
    static QTemporaryDir data;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    tarvique::prepareProcess();
}

void prepareApplication()
{
    tarvique::prepareApplication(*qApp);
}

tarvique::Addresses quietAddresses()
{
    tarvique::Addresses addresses = tarvique::Addresses::fromBuild();
    addresses.help = QUrl(QStringLiteral("http://127.0.0.1:9/help/"));
    addresses.updateBase = QStringLiteral("http://127.0.0.1:9/update/");
    addresses.ad1 = QUrl(QStringLiteral("about:blank"));
    addresses.ad2 = QUrl(QStringLiteral("about:blank"));
    return addresses;
}

bool webEngineStarted(qint64 pid)
{
    const QByteArray children = readFile(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    for (const QByteArray &child : children.split(' ')) {
        if (!child.isEmpty()
            && readFile(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child)))
                   .startsWith("QtWebEngine"))
            return true;
    }
    return false;
}

void typeText(QWidget *widget, const QString &text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        if (lines[i].isEmpty())
            continue;
        QInputMethodEvent commit;
        commit.setCommitString(lines[i]);
        QApplication::sendEvent(widget, &commit);
    }
}

EnvironmentGuard::EnvironmentGuard(const QByteArrayList &names)
{
    for (const QByteArray &name : names) {
        std::optional<QByteArray> value;
        if (qEnvironmentVariableIsSet(name.constData()))
            value = qgetenv(name.constData());
        m_saved.append({name, value});
        qunsetenv(name.constData());
    }
}

EnvironmentGuard::~EnvironmentGuard()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

BrowserRecorder::BrowserRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

BrowserRecorder::~BrowserRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void BrowserRecorder::open(const QUrl &url)
{
    opened.append(url);
}

} // namespace testsupport
