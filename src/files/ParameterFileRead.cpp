// The reader of configuration and default files.
#include "DarizState.h"
#include "FileLayout.h"
#include "OperatorDialogs.h"
#include "ParameterCatalogue.h"
#include "ParameterFiles.h"
#include "ParameterStore.h"
#include "ProfileFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <optional>

namespace {

// A configuration file is two or three kilobytes. Comments and foreign sections may make one larger, but no real
// file comes near a mebibyte; anything beyond is not a configuration file, and looking up every key in it would
// only cost time.
constexpr qint64 kLargestFile = 1024 * 1024;

// Only regular files are opened: a FIFO or a device would block or never end.
std::optional<ProfileFile> loadProfile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kLargestFile)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kLargestFile + 1);
    if (bytes.size() > kLargestFile)
        return std::nullopt;
    return ProfileFile::fromBytes(bytes);
}

// Hours, minutes and optional seconds with colons as written by this program; otherwise the local time formats.
std::optional<QTime> parseTime(const QString& text) {
    for (const QString& format : {QStringLiteral("H:m:s"), QStringLiteral("H:m")}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    const QLocale locale;
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QTime time = locale.toTime(text, type);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// The bus settings and identity texts a default file read puts in, whatever the file holds.
QString defaultFileValue(const QString& control) {
    static const QHash<QString, QString> values{
        {QStringLiteral("CommunicProtocolGroup"), QStringLiteral("1")},
        {QStringLiteral("CommunicSpeedGroup"), QStringLiteral("3")},
        {QStringLiteral("CommunicAddressEdit"), QStringLiteral("1")},
        {QStringLiteral("CommunicDatabitsGroup"), QStringLiteral("0")},
        {QStringLiteral("CommunicParityGroup"), QStringLiteral("0")},
        {QStringLiteral("CommDelayEdit"), QStringLiteral("15")},
    };
    return values.value(control);
}

// Sets a flag for the lifetime of the object and clears it on every way out.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

ParameterFileRead ParameterFiles::ReadParameterFile(const QString& path, const QString& expectedName, bool isDefault) {
    const std::optional<ProfileFile> profile = loadProfile(path);
    if (!profile || profile->readString(QStringLiteral("MODEL"), QStringLiteral("ID"), QString()) != expectedName)
        return ParameterFileRead::Refused;

    std::optional<QString> badTime;
    {
        const FlagScope loading(m_state.LoadingValues);
        SetFactoryValues();
        // Each unit is checked against the unit type as it goes in, and the file holds its type after the units:
        // the type goes in first, so the units are judged by the type they were saved under.
        const ParameterDef& conversion = *ParameterCatalogue::find(QStringLiteral("FlowmeterConversionGroup"));
        m_store.setOptionIndex(
            conversion.name, profile->readInteger(conversion.section, conversion.key, conversion.readDefault.toInt()));
        for (const FileEntry& entry : FileLayout::entries()) {
            const ParameterDef& def = *entry.parameter;
            if (isDefault && !def.inDefaultFile) {
                if (entry.value == FileValue::Index)
                    m_store.setOptionIndex(def.name, defaultFileValue(def.name).toInt());
                else
                    m_store.setText(def.name, defaultFileValue(def.name));
                continue;
            }
            switch (entry.value) {
            case FileValue::Index:
                m_store.setOptionIndex(def.name, profile->readInteger(def.section, def.key, def.readDefault.toInt()));
                break;
            case FileValue::Integer:
                m_store.setText(def.name,
                                QString::number(profile->readInteger(def.section, def.key, def.readDefault.toInt())));
                break;
            case FileValue::Text:
                m_store.setText(def.name, profile->readString(def.section, def.key, def.readDefault));
                break;
            case FileValue::Time: {
                const QString text = profile->readString(def.section, def.key, def.readDefault);
                const std::optional<QTime> time = parseTime(text);
                if (!time) {
                    badTime = text;
                    break;
                }
                m_store.setTime(def.name, *time);
                break;
            }
            }
            if (badTime)
                break;
        }
    }
    if (badTime) {
        m_dialogs.showMessage(MessageRequest{.text = QStringLiteral("'%1' is not a valid time").arg(*badTime),
                                             .caption = QCoreApplication::applicationName(),
                                             .icon = DialogIcon::Error,
                                             .buttons = DialogButton::Ok});
        return ParameterFileRead::Stopped;
    }
    return ParameterFileRead::Loaded;
}
