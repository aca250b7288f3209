#pragma once

#include "PortList.h"

#include <QHash>

#include <memory>

// A port list the test changes at will.
struct PortSet {
    QStringList names;
    QHash<QString, PortDetails> details; // what the system tells of a name, if anything
    int queries = 0;
    int detailQueries = 0;
    quint64 generation = 0; // bumped when details change under the same names
};

class FakePortEnumerator final : public PortEnumerator {
public:
    explicit FakePortEnumerator(std::shared_ptr<PortSet> set)
        : m_set(std::move(set))
    {
    }
    QStringList ports() override
    {
        ++m_set->queries;
        return m_set->names;
    }
    PortDetails details(const QString& name) override
    {
        ++m_set->detailQueries;
        return m_set->details.value(name, PortEnumerator::details(name));
    }

    quint64 detailsGeneration() override { return m_set->generation; }

private:
    std::shared_ptr<PortSet> m_set;
};
