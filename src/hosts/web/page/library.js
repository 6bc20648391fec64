// SPDX-License-Identifier: MIT
// What the web host and the page's main call in the page: each call goes to the page's object
// (page.js).
mergeInto(LibraryManager.library, {
  pwjs_scale: function () { return Module.page.scale(); },
  pwjs_setscreen: function (rgba, scale) { Module.page.setscreen(rgba, scale); },
  pwjs_upload: function (rects, n) { Module.page.upload(rects, n); },
  pwjs_sound: function (samples, n) { Module.page.sound(samples, n); },
  pwjs_nextframe: function () {
    return Asyncify.handleSleep(function (wakeUp) { Module.page.nextframe(wakeUp); });
  },
  pwjs_paused: function () { return Module.page.paused() ? 1 : 0; },
  pwjs_frame: function (n) { Module.page.frame(n); },
  pwjs_ended: function () { Module.page.ended(); },
});
