// The common part of the image jobs the service keeps: a create callable
// whose reply names the job, then polls of its state until it ends. The
// job's id and prompt are stored so a later screen resumes it.
#pragma once

#include "ai/image/requests/ImageRequest.h"
#include "ai/image/requests/ReplyPaths.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QJsonObject;

namespace platform {
struct CallableError;
struct CallableResult;
}

class PolledImageJob : public ImageRequest {
public:
    using ImageRequest::ImageRequest;
    // Polls the stored job `generationId` instead of creating one.
    void resume(const QString& generationId);

protected:
    // Calls the callable `name`; `handler` runs only while this job may still act.
    template <class Job>
    void call(const QString& name, const QJsonObject& request, void (Job::*handler)(const platform::CallableResult&))
    {
        callThen(name, request, [handler](PolledImageJob& job, const platform::CallableResult& result) {
            (static_cast<Job&>(job).*handler)(result);
        });
    }

    // Takes the job's id at `path` of a create reply, stores the job and
    // polls it. An error reply fails the request with `failureText` of its
    // error (of none when the data is no object); a reply without an id ends
    // the request.
    void acceptCreateReply(const platform::CallableResult& result, std::initializer_list<image_replies::Step> path,
                           QString (*failureText)(const platform::CallableError* error));

    virtual void poll() = 0;

    QString generationId_;
    // Set once the job completed: the next poll only ends the busy state.
    bool lastPoll_ = false;

private:
    void callThen(const QString& name, const QJsonObject& request,
                  std::function<void(PolledImageJob& job, const platform::CallableResult& result)> handler);
};
