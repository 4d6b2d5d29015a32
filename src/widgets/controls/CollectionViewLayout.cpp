/*
 * Hashes index paths so that they can key Qt hash containers, and gives layouts the bounds less
 * the content insets, a figure that turns negative when the insets exceed the bounds.
 */
#include "widgets/controls/CollectionViewLayout.h"

#include <QHashFunctions>

size_t qHash(const IndexPath& indexPath, size_t seed) noexcept
{
    return qHashMulti(seed, indexPath.section, indexPath.item);
}

double CollectionViewLayout::contentWidth() const
{
    if (!context_)
        return 0;
    return context_->boundsSize.width() - (context_->contentInset.left() + context_->contentInset.right());
}

double CollectionViewLayout::contentHeightAvailable() const
{
    if (!context_)
        return 0;
    return context_->boundsSize.height() - (context_->contentInset.top() + context_->contentInset.bottom());
}
