/*
 * Keeps the movable terrain primitives in one ordered map for the process and looks after the
 * image reference each of them holds. Add fetches a missing image before it enters a primitive and
 * refuses null, recordless and already entered ones; Find then hands out the shared entry. Clear
 * drops the map's own references, so a primitive's destructor, which releases the image, runs once
 * the last outside holder lets go too.
 */
#include "traps/ModifyLandPrimStore.h"

#include "app/SimMath.h"
#include "app/Log.h"
#include "media/ImageCache.h"
#include "media/AnimSurface.h"
#include "world/PrimitiveCache.h"

#include <map>

namespace {

// Keyed by object id; a map keeps a fixed order.
std::map<uint32_t, ModifiedPrimitivePtr>& Store()
{
    // A function-local static is built at first use, so the order of static initialisation across
    // the program does not matter.
    static std::map<uint32_t, ModifiedPrimitivePtr> store;
    return store;
}

} // namespace

ModifiedPrimitive::ModifiedPrimitive(std::unique_ptr<PrimitiveRecord> placed, const std::string& imageName)
    : prim(std::move(placed))
{
    if (imageName.empty())
        return;
    if (IsPrimitiveNameAllowed(imageName))
        image_ = ImageCache::GetImage(imageName);
    else
        WriteLog("WARNING: primitive image [%.200s] lies outside the game's graphics; shown without it\n",
                 imageName.c_str());
}

ModifiedPrimitive::~ModifiedPrimitive()
{
    ImageCache::ReleaseImage(image_);
}

void ModifiedPrimitive::LoadImage()
{
    // The pointer is cleared right after the release, since the early return below would otherwise
    // leave the destructor to release the same reference again.
    ImageCache::ReleaseImage(image_);
    image_ = nullptr;
    if (!prim || prim->fileName.empty() || !IsPrimitiveNameAllowed(prim->fileName))
        return;
    image_ = ImageCache::GetBlurredImage(prim->fileName, 0.0f, false);
    if (image_)
        image_->SetHotspot(image_->imageWidth / 2, image_->imageHeight / 2);
}

std::string ModifiedPrimitive::ImageName() const
{
    return image_ && image_->GetName() ? std::string(image_->GetName()) : std::string();
}

uint32_t ModifiedPrimitive::Id() const
{
    return prim ? prim->id : 0;
}

int32_t ModifiedPrimitive::ImageWidth() const
{
    return image_ ? image_->imageWidth : 0;
}

int32_t ModifiedPrimitive::ImageHeight() const
{
    return image_ ? image_->imageHeight : 0;
}

int32_t ModifiedPrimitive::CentreX() const
{
    return prim ? RoundToInt(prim->posX) : 0;
}

int32_t ModifiedPrimitive::CentreY() const
{
    return prim ? RoundToInt(prim->posY) : 0;
}

namespace ModifyLandPrimStore {

bool Add(const ModifiedPrimitivePtr& primitive)
{
    if (!primitive || !primitive->prim)
        return false;
    auto& store = Store();
    if (store.count(primitive->Id()))
        return false;
    // A missing image does not stop the entry: the primitive is stored without one and reports a
    // size of 0.
    if (!primitive->Image() && IsPrimitiveNameAllowed(primitive->prim->fileName))
        primitive->LoadImage();
    store.emplace(primitive->Id(), primitive);
    return true;
}

ModifiedPrimitivePtr Find(uint32_t objectId)
{
    auto& store = Store();
    const auto found = store.find(objectId);
    return found == store.end() ? nullptr : found->second;
}

void Clear()
{
    Store().clear();
}

size_t Count()
{
    return Store().size();
}

} // namespace ModifyLandPrimStore
