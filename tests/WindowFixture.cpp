#include "WindowFixture.h"

#include "DialogScript.h"
#include "Unit1.h"
#include "core/Session.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace testsupport {

namespace {

// The longest run a test makes takes a few seconds; this is reached only when one hangs.
constexpr int kRunPatienceMs = 60000;

QPushButton *buttonFor(TForm1 &window, QChar key)
{
    switch (key.unicode()) {
    case u'1':
        return window.bsSkinButton1;
    case u'2':
        return window.bsSkinButton2;
    case u'3':
        return window.bsSkinButton3;
    case u'4':
        return window.bsSkinButton4;
    case u'C':
        return window.bsSkinButton5;
    default:
        return nullptr;
    }
}

} // namespace

TForm1 *WindowFixture::create(const tarvique::Addresses &addresses, const UpdateSite::Limits &updateLimits)
{
    close();
    QDir(tarvique::defaultSessionFolder()).removeRecursively();
    return make(addresses, updateLimits);
}

TForm1 *WindowFixture::restart()
{
    close();
    return make(m_addresses, m_updateLimits);
}

TForm1 *WindowFixture::make(const tarvique::Addresses &addresses, const UpdateSite::Limits &updateLimits)
{
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("No such slot|No such signal|connectSlotsByName")));
    m_addresses = addresses;
    m_updateLimits = updateLimits;
    m_window = new TForm1(addresses, updateLimits);
    return m_window;
}

bool WindowFixture::open(const tarvique::Addresses &addresses, const UpdateSite::Limits &updateLimits)
{
    QSignalSpy panesCreated(create(addresses, updateLimits), &TForm1::adPanesCreated);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window) && (!panesCreated.isEmpty() || panesCreated.wait(30'000));
}

void WindowFixture::close()
{
    delete m_window;
}

void WindowFixture::enterKeywords(const QString &mainKeyword, const QStringList &keywords)
{
    m_window->Edit1->setText(mainKeyword);
    m_window->Memo2->setPlainText(keywords.join(u'\n'));
}

bool WindowFixture::clickButtons(const QString &sequence)
{
    for (QChar key : sequence) {
        QPushButton *button = buttonFor(*m_window, key);
        if (!button) {
            qWarning("no button is called '%s'", qPrintable(QString(key)));
            return false;
        }
        QSignalSpy ended(m_window.get(), &TForm1::runEnded);
        QTest::mouseClick(button, Qt::LeftButton);
        if (m_window->isRunning() && !ended.wait(kRunPatienceMs)) {
            qWarning("the run of '%s' did not end", qPrintable(QString(key)));
            return false;
        }
    }
    return true;
}

bool WindowFixture::exportWith(const DialogScript &script)
{
    QSignalSpy ended(m_window.get(), &TForm1::runEnded);
    QTest::mouseClick(m_window->btnExport, Qt::LeftButton);
    if (m_window->isRunning() && !ended.wait(kRunPatienceMs))
        qWarning("the export did not end");
    if (!script.playedOut())
        qWarning("%s", qPrintable(script.report()));
    return script.playedOut();
}

} // namespace testsupport
