/*
 * Ties the gift, contact and diary places to their finders, passed uncalled; a further list needs
 * its own call here.
 */
#include "app/search_sources.h"

#include "books/search_sources.h"
#include "contacts/contacts.h"
#include "diary/diary.h"
#include "gifts/gifts.h"

namespace tw {

void register_search_sources() {
    register_search_source(kGiftSearchPlace, find_gift_hits);
    register_search_source(kContactSearchPlace, find_contact_hits);
    register_search_source(kDiarySearchPlace, find_diary_hits);
}

}  // namespace tw
