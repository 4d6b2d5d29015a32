#include "editor/panels/EditParameter.h"

#include <algorithm>

double EditParameter::step() const
{
    const double span = range.span();
    if (span <= 1)
        return 0.01;
    if (span <= 2)
        return 0.05;
    return 0.1;
}

double EditParameter::steppedUp(double value) const { return std::min(range.upper, value + step()); }

double EditParameter::steppedDown(double value) const { return std::max(range.lower, value - step()); }

QList<EditParameter> makeEditParameters(
    const QList<std::tuple<AdjustmentType, QString, ClosedRange, double>>& rows)
{
    QList<EditParameter> parameters;
    for (const auto& [name, title, range, defaultValue] : rows) {
        EditParameter row;
        row.i = int(parameters.size());
        row.name = name;
        row.Title = title;
        row.range = range;
        row.defaultValue = defaultValue;
        parameters << row;
    }
    return parameters;
}
