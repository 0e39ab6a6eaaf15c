// The page can be installed: Chromium finds no reason not to, the manifest
// is found and has nothing wrong in it, and a service worker took the page.
import {Audit} from 'lighthouse';

export default class Installable extends Audit {
  static get meta() {
    return {
      id: 'mordavel-installable',
      title: 'The page can be installed as an app',
      failureTitle: 'The page cannot be installed as an app',
      description: 'Chromium\'s installability errors, the web app manifest and the service worker.',
      requiredArtifacts: ['Installability'],
    };
  }

  static audit(artifacts) {
    const found = artifacts.Installability;
    const problems = [
      ...found.errors.map((e) => `installability error: ${e}`),
      ...found.manifestErrors.map((e) => `manifest: ${e}`),
      ...(found.manifestUrl ? [] : ['no manifest found']),
      ...(found.serviceWorker ? [] : ['no service worker took the page']),
    ];
    return {
      score: problems.length ? 0 : 1,
      explanation: problems.join('; ') || undefined,
      details: {type: 'debugdata', ...found},
    };
  }
}
