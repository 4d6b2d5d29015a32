/*
 * Hands named events with a model name to the platform's analytics client through one lazily
 * created instance, dropping them while `enabled` is false.
 */
#include "settings/KestruneAnalytics.h"

#include "platform/Services.h"
#include "platform/net/AnalyticsClient.h"

#include <QVariantMap>

KestruneAnalytics& KestruneAnalytics::shared()
{
    static KestruneAnalytics analytics;
    return analytics;
}

void KestruneAnalytics::track(const QString& event, const QString& model)
{
    if (!enabled)
        return;
    platform::Services::current().analytics().track(event, QVariantMap{{"model", model}});
}
