// The browser's storage (IndexedDB), opened for one of the page's lists: the saved games or
// Your games.

// A promise of { database } once it is open, or of { refused } with the reason where the browser
// keeps nothing (a private window, a full disk, a policy). `upgrade` makes the stores of a new
// version.
export function openStorage(name, version, upgrade) {
  return new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(name, version);
    } catch (error) {
      resolve({ refused: error });
      return;
    }
    request.onupgradeneeded = () => upgrade(request.result);
    request.onsuccess = () => {
      const database = request.result;
      // A newer page in another tab wants the storage: this one lets go rather than hold it up.
      database.onversionchange = () => database.close();
      resolve({ database });
    };
    request.onerror = () => resolve({ refused: request.error });
  });
}
