#pragma once

#include "knobby_export.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The host's store of a control's settings: name to value, names compared
// without regard to case. A read of a missing name yields the default (an
// invalid QVariant when none is given); a write whose value equals the given
// default leaves the name out.
class KNOBBY_EXPORT PropertyBag
{
public:
    virtual ~PropertyBag();
    virtual QVariant ReadProperty(const QString &name, const QVariant &defaultValue = {}) const = 0;
    virtual void WriteProperty(const QString &name, const QVariant &value,
                               const QVariant &defaultValue = {}) = 0;
};

// A property store held in memory, remembering the order of its names.
class KNOBBY_EXPORT MemoryPropertyBag : public PropertyBag
{
public:
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = {}) const override;
    void WriteProperty(const QString &name, const QVariant &value,
                       const QVariant &defaultValue = {}) override;

    // Plain access, without defaults, for hosts filling a store by hand.
    void set(const QString &name, const QVariant &value);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    QVariant value(const QString &name) const;
    // Names in the order they were first written, as written.
    QStringList names() const;
    void clear();

private:
    QHash<QString, QVariant> m_values; // keyed by the lower-case name
    QStringList m_order;
};
