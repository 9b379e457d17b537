#pragma once

#include "LinkSettings.h"

#include <QMetaObject>

class TModThread;

// Configures a link from a LinkSettings: each change of the settings goes into the link while they are bound, and
// only the settings that changed. A changed port opens the new one with the line settings; the bus address and the
// lock are the operations' and the port setup's, not the link's.
class LinkBinding {
public:
    LinkBinding(LinkSettings& settings, TModThread* link);
    ~LinkBinding();
    LinkBinding(const LinkBinding&) = delete;
    LinkBinding& operator=(const LinkBinding&) = delete;

    TModThread* link() const { return m_link; }
    // Binds another link (or none); nothing is applied to it until the settings change.
    void setLink(TModThread* link) { m_link = link; }

    // Puts every setting but the port into link.
    static void configure(TModThread& link, const PortSettings& line);
    // The link's own settings, with the port it has (open or not).
    static PortSettings lineOf(const TModThread& link);

private:
    void apply(LinkSettings::Fields fields);

    LinkSettings& m_settings;
    TModThread* m_link;
    QMetaObject::Connection m_connection{};
};
