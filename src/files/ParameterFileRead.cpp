// The reader of configuration and default files.
#include "DarizState.h"
#include "FileLayout.h"
#include "OperatorDialogs.h"
#include "ParameterCatalogue.h"
#include "ParameterFiles.h"
#include "ParameterRules.h"
#include "ParameterStore.h"
#include "ProfileFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

// Only regular files are opened: a FIFO or a device would block or never end.
std::optional<ProfileFile> loadProfile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > ParameterFiles::LargestFile)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(ParameterFiles::LargestFile + 1);
    if (bytes.size() > ParameterFiles::LargestFile)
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

// Reads the values of a file's keys as the controls take them, and records each key that does not go in as the
// file holds it: a key files of the configuration carry that this one lacks, a value that is no number, a number
// outside what the pages accept.
class KeyReader {
public:
    KeyReader(const ProfileFile& profile, const QString& configName, bool isDefault, QList<FileKeyFinding>* findings)
        : m_profile(profile), m_configName(configName), m_isDefault(isDefault), m_findings(findings) {}

    // An option group's index: the read default for a missing key or no number, the nearest item for a number
    // beyond the list.
    int index(const ParameterDef& def) {
        const int count = static_cast<int>(def.items.size());
        const int fallback = ParameterRules::limitedIndex(def.readDefault.toInt(), count);
        const std::optional<QString> raw = value(def, QString::number(fallback));
        if (!raw)
            return fallback;
        const QString accepted = QStringLiteral("0..%1").arg(std::max(count - 1, 0));
        const std::optional<int> number = parseProfileInteger(*raw);
        if (!number) {
            note(def, problemOf(*raw), *raw, accepted, QString::number(fallback));
            return fallback;
        }
        const int index = ParameterRules::limitedIndex(*number, count);
        if (index != *number)
            note(def, FileKeyFinding::Problem::OutOfRange, *raw, accepted, QString::number(index));
        return index;
    }

    // A number edit's decimal text: the read default for a missing key or no number, the nearest accepted value
    // for a number outside the accepted range.
    QString integer(const ParameterDef& def) {
        const QString fallback = QString::number(def.readDefault.toInt());
        const std::optional<QString> raw = value(def, fallback);
        if (!raw)
            return fallback;
        const std::optional<ParameterRules::ValueRange> range = ParameterRules::acceptedRange(def);
        const std::optional<int> number = parseProfileInteger(*raw);
        if (!number) {
            note(def, problemOf(*raw), *raw, acceptedText(range), fallback);
            return fallback;
        }
        if (!range || range->contains(*number))
            return QString::number(*number);
        const QString nearest = QString::number(std::clamp<qint64>(*number, range->lowest, range->highest));
        note(def, FileKeyFinding::Problem::OutOfRange, *raw, acceptedText(range), nearest);
        return nearest;
    }

    // A text edit's text as the file holds it. The bus address and the password are numbers to the instrument: one
    // the write could not send, or would send cut to its register, is recorded, and kept as the operator's text.
    QString text(const ParameterDef& def) {
        const std::optional<QString> raw = value(def, def.readDefault);
        if (!raw)
            return def.readDefault;
        const std::optional<ParameterRules::ValueRange> range = ParameterRules::acceptedRange(def);
        // An empty password is not written at all.
        if (!range || (raw->isEmpty() && def.encoding == RegisterEncoding::PasswordDigits))
            return *raw;
        const bool digits =
            !raw->isEmpty() && std::all_of(raw->cbegin(), raw->cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qint64 number = raw->toLongLong(&ok, 10);
        if (!digits || !ok || !range->contains(number))
            note(def, problemOf(*raw), *raw, acceptedText(range), *raw);
        return *raw;
    }

    // A time picker's text, parsed by the caller.
    QString timeText(const ParameterDef& def) { return value(def, def.readDefault).value_or(def.readDefault); }

private:
    // The key's value; none, with the key recorded when files of the configuration carry it, when it is missing.
    std::optional<QString> value(const ParameterDef& def, const QString& taken) {
        if (m_profile.contains(def.section, def.key))
            return m_profile.readString(def.section, def.key, QString());
        if (FileLayout::carries(def, m_configName, m_isDefault))
            note(def, FileKeyFinding::Problem::Missing, QString(), QString(), taken);
        return std::nullopt;
    }

    // Decimal digits, with or without a sign, are a number even where they did not pass: one beyond the integers
    // of the files, or a negative one where the pages take digits only.
    static FileKeyFinding::Problem problemOf(const QString& raw) {
        static const QRegularExpression numeric(QStringLiteral("^[+-]?[0-9]+$"));
        return numeric.match(raw).hasMatch() ? FileKeyFinding::Problem::OutOfRange
                                             : FileKeyFinding::Problem::NotANumber;
    }

    static QString acceptedText(const std::optional<ParameterRules::ValueRange>& range) {
        return range ? QStringLiteral("%1..%2").arg(range->lowest).arg(range->highest) : QString();
    }

    void note(const ParameterDef& def, FileKeyFinding::Problem problem, const QString& fileValue,
              const QString& accepted, const QString& taken) {
        if (m_findings)
            m_findings->append(FileKeyFinding{.control = def.name,
                                              .section = def.section,
                                              .key = def.key,
                                              .problem = problem,
                                              .fileValue = fileValue,
                                              .accepted = accepted,
                                              .taken = taken});
    }

    const ProfileFile& m_profile;
    const QString& m_configName;
    bool m_isDefault;
    QList<FileKeyFinding>* m_findings;
};

} // namespace

ParameterFileRead ParameterFiles::ReadParameterFile(const QString& path, const QString& expectedName, bool isDefault,
                                                    QList<FileKeyFinding>* findings) {
    const std::optional<ProfileFile> profile = loadProfile(path);
    if (!profile || profile->readString(QStringLiteral("MODEL"), QStringLiteral("ID"), QString()) != expectedName)
        return ParameterFileRead::Refused;
    KeyReader keys(*profile, expectedName, isDefault, findings);

    std::optional<QString> badTime;
    {
        const ParameterStore::BatchScope loading = m_store.beginBatch(ParameterStore::Batch::Load);
        SetFactoryValues();
        // Each unit is checked against the unit type as it goes in, and the file holds its type after the units:
        // the type goes in first, so the units are judged by the type they were saved under.
        const ParameterDef& conversion = *ParameterCatalogue::find(Param::FlowmeterConversionGroup.name());
        m_store.setOptionIndex(Param::FlowmeterConversionGroup, profile->readInteger(conversion.section, conversion.key,
                                                                                     conversion.readDefault.toInt()));
        for (const FileEntry& entry : FileLayout::entries()) {
            const ParameterDef& def = *entry.parameter;
            const ParameterKey key = ParameterKey::fromName(def.name);
            if (isDefault && !def.inDefaultFile) {
                if (entry.value == FileValue::Index)
                    m_store.setOptionIndex(key, defaultFileValue(def.name).toInt());
                else
                    m_store.setText(key, defaultFileValue(def.name));
                continue;
            }
            switch (entry.value) {
            case FileValue::Index:
                m_store.setOptionIndex(key, keys.index(def));
                break;
            case FileValue::Integer:
                m_store.setText(key, keys.integer(def));
                break;
            case FileValue::Text:
                m_store.setText(key, keys.text(def));
                break;
            case FileValue::Time: {
                const QString text = keys.timeText(def);
                const std::optional<QTime> time = parseTime(text);
                if (!time) {
                    badTime = text;
                    break;
                }
                m_store.setTime(key, *time);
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
