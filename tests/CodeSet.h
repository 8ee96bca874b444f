#pragma once

#include <QByteArray>

#include <clocale>

namespace testsupport {

// Switches the process to another locale's code set (the export's encoding) while it lives.
class CodeSet
{
public:
    explicit CodeSet(const char *locale)
        : m_previous(std::setlocale(LC_CTYPE, nullptr)),
          m_switched(std::setlocale(LC_CTYPE, locale) != nullptr)
    {
    }
    ~CodeSet() { std::setlocale(LC_CTYPE, m_previous.constData()); }
    CodeSet(const CodeSet &) = delete;
    CodeSet &operator=(const CodeSet &) = delete;

    bool switched() const { return m_switched; }

private:
    QByteArray m_previous;
    bool m_switched;
};

} // namespace testsupport
