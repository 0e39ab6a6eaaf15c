// Lighthouse's own audits, and one more: the page can be installed (the
// checks this version of Lighthouse no longer runs itself). The web tests
// run it with --only-categories; bench/lighthouse.sh runs the scored
// categories.
const here = new URL('.', import.meta.url).pathname;

export default {
  extends: 'lighthouse:default',
  artifacts: [{id: 'Installability', gatherer: here + 'installability.mjs'}],
  audits: [here + 'installable.mjs'],
  categories: {
    installable: {
      title: 'Installable',
      auditRefs: [{id: 'mordavel-installable', weight: 1}],
    },
  },
};
