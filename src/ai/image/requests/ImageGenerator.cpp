/*
 * Holds at most one request and decides which one may still act. Starting, resuming, cancelling
 * and closing all go through retire, which moves the token on and cuts the old request off. The
 * stored job in the user defaults is independent of the held request: cancel clears it, close
 * leaves it, and resume rebuilds a polling job from it.
 */
#include "ai/image/requests/ImageGenerator.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/requests/DalleRequest.h"
#include "ai/image/requests/FluxRequest.h"
#include "ai/image/requests/ImagenRequest.h"
#include "ai/image/requests/LeonardoJob.h"
#include "ai/image/requests/LumaJob.h"
#include "platform/defaults/UserDefaults.h"

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::shared();
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

ImageGenerator::ImageGenerator(ImageRequestDelegate& delegate) : delegate_(delegate) {}

ImageGenerator::~ImageGenerator()
{
    retire();
}

void ImageGenerator::retire()
{
    // With the token at 4, a request made under 4 stops being current as soon as this makes it 5.
    ++token_;
    // Dropping the pointer may not destroy the request, since a running completion can hold it
    // too. Detaching clears its pointer to this generator, which may be about to be destroyed.
    if (current_)
        current_->detach();
    current_.reset();
}

void ImageGenerator::start(const ImageRequestInput& input)
{
    // Must come before the request is made, so that the new request receives the new token.
    retire();
    switch (input.model) {
    case IMAGE_MODELS::dalle:
        current_ = std::make_shared<DalleRequest>(*this, token_, input);
        break;
    case IMAGE_MODELS::sdxl:
        current_ = std::make_shared<ImagenRequest>(*this, token_, input);
        break;
    case IMAGE_MODELS::leonardo:
    case IMAGE_MODELS::leonardo_fast:
    case IMAGE_MODELS::leonardo_anime:
        current_ = std::make_shared<LeonardoJob>(*this, token_, input);
        break;
    case IMAGE_MODELS::luma:
        current_ = std::make_shared<LumaJob>(*this, token_, input);
        break;
    case IMAGE_MODELS::flux:
        current_ = std::make_shared<FluxRequest>(*this, token_, input);
        break;
    }
    // Holds the request while it starts, in case the delegate replaces it meanwhile.
    const std::shared_ptr<ImageRequest> request = current_;
    request->start();
}

std::optional<ImageGenerator::StoredJob> ImageGenerator::resume()
{
    // A running request is left undisturbed, and the stored values are not even read.
    if (isRunning())
        return std::nullopt;
    const QString status = storedStatus();
    StoredJob job;
    if (status == QLatin1String(leonardoRunningStatus))
        job.model = IMAGE_MODELS::leonardo;
    else if (status == QLatin1String(lumaRunningStatus))
        job.model = IMAGE_MODELS::luma;
    else
        return std::nullopt;
    // The id and prompt are read together with the status; the status alone tells which service
    // the id belongs to.
    job.generationId = defaults().stringValue(key(generationIdKey));
    job.prompt = defaults().stringValue(key(promptKey));
    KestruneUser::shared().lastPrompt = job.prompt;

    // A request that has ended may still be held here, so it is let go and the resumed job gets a
    // fresh token.
    retire();
    ImageRequestInput input;
    input.model = job.model;
    input.prompt = job.prompt;
    if (job.model == IMAGE_MODELS::luma) {
        // The local pointer keeps the concrete type, because resume is not part of ImageRequest.
        // The request must also go into current_, or nothing would own it after this block and its
        // weak completions would find nothing.
        auto luma = std::make_shared<LumaJob>(*this, token_, input);
        current_ = luma;
        luma->resume(job.generationId);
    } else {
        auto leonardo = std::make_shared<LeonardoJob>(*this, token_, input);
        current_ = leonardo;
        leonardo->resume(job.generationId);
    }
    return job;
}

void ImageGenerator::cancel()
{
    // Retiring first means a late status reply is no longer current and cannot write the job back
    // after it is cleared.
    retire();
    clearStoredJob();
}

void ImageGenerator::close()
{
    retire();
}

bool ImageGenerator::isRunning() const
{
    // A finished request stays in current_ until the next retire, so holding a pointer is not
    // enough to count as running.
    return current_ && !current_->hasEnded();
}

QString ImageGenerator::storedStatus()
{
    return defaults().stringValue(key(statusKey));
}

void ImageGenerator::storeJob(const QString& generationId, const QString& prompt)
{
    defaults().setString(key(generationIdKey), generationId);
    defaults().setString(key(promptKey), prompt);
}

void ImageGenerator::storeStatus(const QString& status)
{
    defaults().setString(key(statusKey), status);
}

void ImageGenerator::clearStoredJob()
{
    storeStatus(key(noJobStatus));
    storeJob(QString(), QString());
}
