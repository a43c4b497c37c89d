/*
 * An in-memory store: values live in a hash keyed by the lower-cased name, and a separate list
 * keeps each name as first written, in first-write order. set and remove keep the two in step, and
 * ReadProperty and WriteProperty add the default handling on top.
 */
#include "propertybag.h"

PropertyBag::~PropertyBag() = default;

QVariant MemoryPropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    const auto it = m_values.constFind(name.toLower());
    // A missing name returns the caller's default, which is an invalid QVariant when none was
    // given.
    return it == m_values.cend() ? defaultValue : it.value();
}

void MemoryPropertyBag::WriteProperty(const QString &name, const QVariant &value,
                                      const QVariant &defaultValue)
{
    // A value equal to its default is left out, so the store holds only
    // what differs; a stale entry from an earlier save goes too.
    if (defaultValue.isValid() && value == defaultValue) {
        remove(name);
        return;
    }
    set(name, value);
}

void MemoryPropertyBag::set(const QString &name, const QVariant &value)
{
    const QString key = name.toLower();
    // Writing again with other letter case keeps the first spelling and its place in names().
    if (!m_values.contains(key))
        m_order.append(name);
    m_values.insert(key, value);
}

void MemoryPropertyBag::remove(const QString &name)
{
    const QString key = name.toLower();
    // When no entry was removed, the order list is left as it is.
    if (m_values.remove(key) == 0)
        return;
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        // Order entries keep their written case, so they are compared lower-cased.
        if (m_order.at(i).toLower() == key) {
            m_order.removeAt(i);
            break;
        }
    }
}

bool MemoryPropertyBag::contains(const QString &name) const
{
    return m_values.contains(name.toLower());
}

QVariant MemoryPropertyBag::value(const QString &name) const
{
    // A missing name gives an invalid QVariant.
    return m_values.value(name.toLower());
}

QStringList MemoryPropertyBag::names() const
{
    return m_order;
}

void MemoryPropertyBag::clear()
{
    m_values.clear();
    m_order.clear();
}
