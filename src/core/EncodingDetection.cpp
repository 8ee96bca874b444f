#include "core/EncodingDetection.h"

#include <uchardet.h>
#include <unicode/ucsdet.h>

#include <QList>

#include <memory>

namespace tarvique {

namespace {

// Enough text for either detector to be as sure as it gets; ICU looks at less.
constexpr qsizetype kDetectedBytes = qsizetype(1) << 20;

// ICU's UTF-16 detectors start at 10 and gain for each ASCII character or line break in its
// place: above 10 they saw text, not chance.
constexpr int32_t kUtf16Confidence = 10;

struct CloseDetector {
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

// uchardet's names, and the ones QStringDecoder (through ICU) takes for them.
struct Named {
    const char *detected;
    const char *encoding;
};

constexpr Named kOffered[] = {
    {"GB18030", "GB18030"},         {"BIG5", "Big5"},
    {"SHIFT_JIS", "Shift_JIS"},     {"WINDOWS-1252", "windows-1252"},
    {"ISO-8859-1", "windows-1252"}, // Windows-1252 is its superset, as browsers read it
};

// Text in an 8-bit or East Asian encoding: uchardet's answer when the import offers it. Its
// "UTF-8" for bytes that are not strict UTF-8 is UTF-8 mixed with another encoding.
QByteArray multiByteEncoding(QByteArrayView bytes)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, CloseDetector> detector(uchardet_new());
    if (uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    const QByteArrayView name(uchardet_get_charset(detector.get()));
    for (const Named &offered : kOffered) {
        if (name.compare(QByteArrayView(offered.detected), Qt::CaseInsensitive) == 0)
            return offered.encoding;
    }
    return {};
}

// Text holding zero bytes: UTF-16 without a BOM when ICU sees it as such.
QByteArray utf16Encoding(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, CloseDetector> detector(ucsdet_open(&status));
    ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return {};
    for (int32_t i = 0; i < count; ++i) {
        const QByteArrayView name(ucsdet_getName(matches[i], &status));
        if ((name == "UTF-16LE" || name == "UTF-16BE")
            && ucsdet_getConfidence(matches[i], &status) > kUtf16Confidence && U_SUCCESS(status))
            return name.toByteArray();
    }
    return {};
}

} // namespace

QByteArray detectedEncoding(QByteArrayView bytes)
{
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), kDetectedBytes));
    return sample.contains('\0') ? utf16Encoding(sample) : multiByteEncoding(sample);
}

} // namespace tarvique
