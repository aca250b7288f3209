#pragma once

#include "PortList.h"

#include <memory>

// A port list the test changes at will.
struct PortSet {
    QStringList names;
    int queries = 0;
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

private:
    std::shared_ptr<PortSet> m_set;
};
