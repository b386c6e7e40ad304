// Save points. Game code writes its values through Prefs / ObscuredPrefs and then calls Prefs::Save() (or
// ObscuredPrefs::Save(), the same call): that is a save point, and it commits every pending write of the
// current store to the file in one transaction at once.
//
// A save point that writes several values (a daily bonus claim pays coins, may unlock a car and moves the
// reward index on) opens a SaveScope around them: the saves asked for while a scope is open are joined into
// one commit when the outermost scope ends, so a crash keeps all of them or none.
//
//   {
//       engine::SaveScope claim;
//       CurrencyManager::Instance()->AddCoin(100, false);  // saves: joined to the scope's commit
//       engine::ObscuredPrefs::SetInt("dbri", n + 1);
//       engine::ObscuredPrefs::Save();                      // joined as well
//   }                                                       // one commit here
//
// Main thread only, like the store.
#pragma once

namespace engine {

class SaveScope {
  public:
    SaveScope();
    // Commits when this is the outermost scope and a save was asked for inside it.
    ~SaveScope();
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

    // What Prefs::Save() and ObscuredPrefs::Save() do: commits the current store now, or at the end of the
    // outermost open scope. False when the commit failed; the store has then said why in the log and keeps
    // the writes for the next save point. With no current store there is nothing to commit.
    static bool Save();
};

}  // namespace engine
