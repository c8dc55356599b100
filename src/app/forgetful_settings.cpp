/*
 * Points the user-scope settings path for both native and INI formats at the scratch folder, once
 * at construction.
 */
#include "app/forgetful_settings.h"

#include <QSettings>

namespace qr5820::app {

ForgetfulSettings::ForgetfulSettings() {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, scratch_.path());
}

}  // namespace qr5820::app
