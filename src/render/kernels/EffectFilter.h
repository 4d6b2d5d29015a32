// The common part of the effect filter catalogue: a kernel filter whose
// published fields can be read and set by name, the way the catalogue's
// key-value coding reaches them. Catalogue filters only hold their kernel,
// fields and texture images; nothing applies them.
#pragma once

#include "render/kernels/KernelFilter.h"

#include <QHash>
#include <QString>

#include <optional>
#include <variant>

class EffectFilter : public KernelFilter {
public:
    EffectFilter(const QString& functionName, const KernelRegistry& library);

    // The published field of that name, as a double; none for other names.
    std::optional<double> valueForKey(const QString& key) const;
    // Sets a published field (a float field takes the value as a float);
    // false for other names.
    bool setValueForKey(const QString& key, double value);
    QList<QString> publishedKeys() const { return published_.keys(); }

protected:
    void publish(const QString& key, float* field) { published_.insert(key, field); }
    void publish(const QString& key, double* field) { published_.insert(key, field); }

private:
    QHash<QString, std::variant<float*, double*>> published_;
};
