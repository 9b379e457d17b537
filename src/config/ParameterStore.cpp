/*
 * Implements the batch scope that holds the store's updating and loading states for its lifetime,
 * and the error text for unknown parameters.
 */
#include "ParameterStore.h"

UnknownParameter::UnknownParameter(const QString& what)
    : std::logic_error("unknown parameter or wrong kind: " + what.toStdString()) {}

ParameterStore::BatchScope::BatchScope(ParameterStore& store, Batch batch)
    : m_store(store), m_update(batch != Batch::Load), m_load(batch != Batch::Update) {
    if (m_update)
        m_store.setUpdating(true);
    if (m_load)
        m_store.setLoading(true);
}

void ParameterStore::BatchScope::end() {
    endUpdate();
    if (m_load)
        m_store.setLoading(false);
    // Clearing the flags turns a second end, such as the destructor after an explicit end(), into
    // a no-op.
    m_load = false;
}

void ParameterStore::BatchScope::endUpdate() {
    if (m_update)
        m_store.setUpdating(false);
    m_update = false;
}
