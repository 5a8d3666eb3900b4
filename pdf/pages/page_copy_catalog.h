#pragma once
// What a copied page needs from its source's catalog, joined into the
// target's catalog: the interactive form's default appearance and resources,
// and the optional-content groups with their configurations. Both are
// called once per page copy (a copy of several pages calls them for each,
// with the same map), so every call extends what the earlier ones joined.
#include <cstdint>

namespace pdf {

class TgtPDPage;
class TgtObjNumberMapping;

// Copy: the page just copied from Source; Last: the target's highest object
// number before the copy (copies above it are this copy's). When the copy
// brought widgets and the target has a form: the source form's /DR entries
// join the target form's /DR (an entry under a name the target gives
// another object joins under a new name, and the copied /DA strings name it
// so), the target form takes the source's /DA when it has none and lists
// only fields this copy joined, and a copied field hierarchy without a /DA
// (or /Q) of its own, which took the source form's, gets that one at its
// topmost field where the target's differs (an absent /Q being 0).
void JoinFormDefaults(TgtPDPage& Copy, TgtPDPage& Source, TgtObjNumberMapping& Map, int32_t Last);

// The source's optional-content groups that the map lists (the ones copied
// objects use) join the target catalog's /OCProperties, made when missing:
// its /OCGs, and in the default configuration and in the alternate ones
// (matched by /Name, made when missing) each group's state, lock,
// radio-button group, automatic state and place in /Order, as the source
// configuration gives them. Groups the copy did not bring are left out.
void JoinOptionalContent(TgtPDPage& Copy, TgtPDPage& Source, TgtObjNumberMapping& Map);

}  // namespace pdf
