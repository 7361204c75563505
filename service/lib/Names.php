<?php
// Display names and e-mail addresses as the service compares them: NFKC with
// full case folding (so "Émile", "émile", its decomposed form and fullwidth
// letters are one name), and the names it refuses: invisible, formatting,
// direction-changing and no-break characters, names that fold to or look
// like a reserved name, and names mixing scripts the way look-alikes do
// (Latin with Cyrillic or Greek), after Unicode's confusables guidance.

declare(strict_types=1);

namespace Vantorel\Service;

final class Names
{
    public const RESERVED = ['guest', 'admin', 'administrator', 'root', 'vantorel', 'vnconnect'];

    /** The form two names are compared in; null for text that is not UTF-8. */
    public static function key(string $text): ?string
    {
        $key = \Normalizer::normalize(trim($text), \Normalizer::FORM_KC_CF);
        return $key === false ? null : $key;
    }

    /** Why NAME cannot be a display name, or null when it can. */
    public static function refusal(string $name): ?string
    {
        if (preg_match('//u', $name) !== 1) {
            return 'The display name is not valid text';
        }
        // Controls, formatting (zero-width, bidirectional), private and
        // unassigned characters, line breaks, and every space but the plain one.
        if (preg_match('/[\p{Cc}\p{Cf}\p{Co}\p{Cn}\p{Cs}\p{Zl}\p{Zp}]|(?! )\p{Zs}/u', $name)) {
            return 'The display name may hold only visible characters and plain spaces';
        }
        $key = self::key($name);
        $checker = new \Spoofchecker();
        foreach (self::RESERVED as $reserved) {
            if ($key === $reserved || $checker->areConfusable($key, $reserved)) {
                return 'This display name is reserved - please choose another';
            }
        }
        $checker->setChecks(\Spoofchecker::MIXED_SCRIPT_CONFUSABLE | \Spoofchecker::WHOLE_SCRIPT_CONFUSABLE
            | \Spoofchecker::INVISIBLE | (defined('Spoofchecker::HIDDEN_OVERLAY') ? \Spoofchecker::HIDDEN_OVERLAY : 0));
        if (defined('Spoofchecker::HIGHLY_RESTRICTIVE')) {
            $checker->setRestrictionLevel(\Spoofchecker::HIGHLY_RESTRICTIVE);
        }
        if ($checker->isSuspicious($name) || $checker->isSuspicious($key)) {
            return 'The display name mixes letters of different scripts - please use one';
        }
        return null;
    }
}

