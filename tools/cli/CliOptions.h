#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct PortSettings;

// What one run of duzozar-cli does.
enum class CliCommand {
    // Single registers, for checking wiring.
    Read,
    Write,
    // The instrument as the window handles it.
    Identify,
    ReadConfig,
    WriteConfig,
    Export,
    Runtime,
    ClearTotal,
    Restart,
    Log,
    Scan,
    // The serial ports, numbered as the window numbers them.
    Ports,
    // Two configurations side by side: two files, or a file and the instrument.
    Diff,
    Compare,
};

// The port and line settings a run uses; those not given come from the window's settings file (see applyTo).
struct LinkOptions {
    // --settings: the settings file to read instead of the window's own.
    QString settingsFile{};
    // A COM name ("COM3", numbered as the window numbers ports) or a device path; empty: the settings file's port.
    QString port{};
    std::uint8_t address = 1;
    bool trace = false;
    // The link's fast mode: a reply ends as soon as its announced length has arrived with a correct checksum. Without
    // --fast the settings file decides.
    bool fast = false;

    std::optional<bool> rtu{};
    std::optional<int> baudIndex{};
    std::optional<int> parityCode{};
    std::optional<int> dataBitsCode{};
    std::optional<int> stopBitsCode{};
    std::optional<int> tries{};
    std::optional<int> timeoutMs{};
    std::optional<int> rtuTimeoutMs{};

    // The settings the run uses: those given here over those of the settings file.
    void applyTo(PortSettings& settings) const;
    // Whether an option given here replaces the settings file's key (PortSettings::keyNames, any case).
    bool overrides(const QString& key) const;
};

// The parsed command line.
struct CliOptions {
    CliCommand command = CliCommand::Read;
    LinkOptions link{};

    // read and write of single registers.
    std::uint16_t reg = 0;
    int byteCount = 0;
    std::uint64_t value = 0;

    // The file of read-config, write-config, export and log (empty for log: standard output).
    QString file{};
    // The second file of diff.
    QString otherFile{};
    // "-" as the file of read-config, export or log: the result goes to standard output.
    bool fileIsStandardOutput() const { return file == QLatin1String("-"); }
    // --json: results as one JSON object on standard output.
    bool json = false;
    // --on-error: a failed item ends the transfer (true) or is reported and passed over.
    bool stopOnError = true;
    // --dry-run of write-config: the requests are listed, none is sent.
    bool dryRun = false;
    // --allow-missing-keys of write-config: keys the write sends may be missing from the file and take their read
    // defaults.
    bool allowMissingKeys = false;
    // --defaults: the folder of the per-model default files instead of the window's.
    QString defaultsFolder{};
    // --company and --location: the header lines of an export.
    QString company{};
    QString location{};
    // runtime: --interval between polls in seconds (none: one reading), --count of polls (0: until a signal), and
    // --csv lines.
    std::optional<double> intervalSeconds{};
    int count = 0;
    bool csv = false;
    // --list of log: a list's name or number.
    QString logList{};
    // scan: the bus addresses, speeds (indexes of the port setup's list) and framings to try.
    int firstAddress = 1;
    int lastAddress = 247;
    QList<int> scanBaudIndexes{};
    QList<bool> scanRtu{};
};

// The outcome of reading the command line: run with options, print text (help, version) and succeed, or refuse with
// text (the mistake and the usage).
struct CliCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Refuse;
    // With Refuse only json is set: whether the refused command line asked for --json.
    CliOptions options{};
    QString text{};
    // Refuse: the mistake alone.
    QString error{};
};

// arguments include the program name, as QCoreApplication::arguments() gives them.
CliCommandLine parseCliCommandLine(const QStringList& arguments);
