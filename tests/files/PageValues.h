#pragma once

#include <QList>
#include <QMap>
#include <QString>

class ParameterStore;

// A control's value as text: an option group's index, an edit's text, a time picker's "HH:mm:ss", a date picker's
// ISO date.
QString pageValue(const ParameterStore& store, const QString& name);
void setPageValue(ParameterStore& store, const QString& name, const QString& value);

// Every control of the configuration files with its value.
QMap<QString, QString> fileValues(const ParameterStore& store);

struct NamedValue {
    QString name{};
    QString value{};
};

// A configuration with every file value away from its factory value where the control allows it ("Hand" conversion,
// so the volume units chosen stay as they are), for an R412-A-LP.
const QList<NamedValue>& changedConfiguration();
// Puts changedConfiguration into the pages as a load would, without the conversion question.
void applyChangedConfiguration(ParameterStore& store);

class ParameterPages;
// Where the pages show something other than their store holds, one line each: a control's value or enabled state, a
// display, a unit box's checked and enabled buttons, the K-factor boxes of the unit type. Empty when they agree.
QString pagesDifferFromStore(const ParameterPages& pages);
