#include "Addresses.h"

#include "BuildAddresses.h"

namespace tarvique {

Addresses Addresses::fromBuild()
{
    return {
        QUrl(QString::fromUtf8(build::kHelpUrl)),     QString::fromUtf8(build::kUpdateBaseUrl),
        QUrl(QString::fromUtf8(build::kDownloadUrl)), QUrl(QString::fromUtf8(build::kAd1Url)),
        QUrl(QString::fromUtf8(build::kAd1ClickUrl)), QUrl(QString::fromUtf8(build::kAd2Url)),
        QUrl(QString::fromUtf8(build::kAd2ClickUrl)),
    };
}

} // namespace tarvique
