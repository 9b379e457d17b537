/*
 * Reads the identified instrument into a headless session of its own, whose default configuration
 * lives in a temporary folder. read copies the identified mode and logging ability, selects the
 * model and firmware version in the scratch view, then runs a download and reports success by its
 * outcome.
 */
#include "ComparedInstrument.h"

#include "ProgramVersion.h"

// m_defaults is declared before m_session, so the temporary folder exists when its path is handed
// to the session.
ComparedInstrument::ComparedInstrument(RegisterBus& bus, LinkSettings& linkSettings, OperatorDialogs& dialogs,
                                       ReportEnvironment reports)
    : m_session(bus, linkSettings, dialogs,
                {.files = {.defaults = DefaultFileLocation(m_defaults.path(), m_defaults.path()),
                           .versionText =
                               [] {
                                   // The version text is produced on each call of the lambda, not
                                   // once at construction.
                                   return versionText(ReadFileVersion());
                               }},
                 .reports = std::move(reports)}) {}

bool ComparedInstrument::read(const TDarizState& identified) {
    // The identity name is the model, "_" and the six-digit firmware version.
    const QString& name = identified.DefaultConfigName;
    const qsizetype underscore = name.lastIndexOf(u'_');
    m_model = name.left(underscore);
    m_session.state.DeviceMode = identified.DeviceMode;
    m_session.state.LogCapable = identified.LogCapable;
    // A name without an underscore fails before any selection. A version part that is not a number
    // gives toInt() 0.
    if (underscore < 0 || !m_session.view.SelectModel(m_model, name.mid(underscore + 1).toInt()))
        return false;
    m_session.operations.DownloadButtonClick();
    // Success is judged only by the download's recorded outcome, since the click handler returns
    // nothing.
    return m_session.operations.lastOutcome() == DeviceOperations::Outcome::Done;
}
