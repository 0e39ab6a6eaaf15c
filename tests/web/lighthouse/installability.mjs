// What Chromium says about installing the page, gathered in Lighthouse's own
// run of it: the reasons it could not install it, the manifest it found
// (and what it found wrong in it), and the service worker that took the
// page. The worker is registered once the game is up, so it is waited for
// (a few seconds at most: a page without one says so, it does not hang).
import {Gatherer} from 'lighthouse';

/* c8 ignore start */
async function serviceWorker(waitMs) {
  if (!('serviceWorker' in navigator)) return {supported: false, script: ''};
  const timeout = new Promise((resolve) => setTimeout(() => resolve(null), waitMs));
  const ready = await Promise.race([navigator.serviceWorker.ready, timeout]);
  const active = ready && ready.active;
  return {supported: true, script: active ? active.scriptURL : ''};
}
/* c8 ignore stop */

export default class Installability extends Gatherer {
  meta = {supportedModes: ['navigation']};

  async getArtifact(context) {
    const session = context.driver.defaultSession;
    const worker = await context.driver.executionContext.evaluate(serviceWorker, {
      args: [10000],
    });
    const {installabilityErrors} = await session.sendCommand('Page.getInstallabilityErrors');
    const manifest = await session.sendCommand('Page.getAppManifest');
    return {
      errors: installabilityErrors.map((e) =>
        [e.errorId, ...e.errorArguments.map((a) => `${a.name}=${a.value}`)].join(' ')),
      manifestUrl: manifest.url || '',
      manifestErrors: manifest.errors.map((e) => e.message),
      serviceWorker: worker.script,
    };
  }
}
